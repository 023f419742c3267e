-- A table left open.
local device = {analog_inputs = {"a"}
return device

-- A table left open: the script does not load.
local device = {analog_inputs = {"a"}
return device

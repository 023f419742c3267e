-- A reading of 0/0: a NaN that must not reach a host.
local device = {analog_inputs = {"a"}}
function device.ea(channel) return 0 end
function device.ead(channel) return 0 / 0 end
return device

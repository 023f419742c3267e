local device = {analog_inputs = {"a"}}
function device.ea(channel) return 0 / 0 end
function device.ead(channel) return 0 / 0 end
return device

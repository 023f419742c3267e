local device = {analog_inputs = {"a"}}
function device.ead(channel)
  return undefined_function(channel)
end
return device

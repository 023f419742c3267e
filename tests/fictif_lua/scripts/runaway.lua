local device = {analog_inputs = {"a"}}
function device.ead(channel)
  while true do end
end
return device

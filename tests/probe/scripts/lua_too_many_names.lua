-- 301 analog inputs, more than a host looks for: the script is refused.
local names = {}
for i = 1, 301 do names[i] = "entrée " .. i end
local device = {analog_inputs = names}
function device.ead(channel) return channel end
return device

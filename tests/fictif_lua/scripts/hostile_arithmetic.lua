-- Arithmetic that raises every floating-point exception when unmasked:
-- under a Pascal host's settings the driver must still trap nothing.
local device = {analog_inputs = {"hostile"}, analog_outputs = {"value"}}
local stored = 0.0
local function hostile(x)
  local nan, inf = 0 / 0, 1 / 0
  local sum = (x / 0) + (1e308 * 10) + math.sqrt(-1) + math.log(0) + (1e-308 / 1e10) + math.exp(1000)
  local texts = tostring(nan) .. string.format("%g %f %a", inf, -inf, nan) .. tostring(tonumber("1e999"))
  local compare = (nan < 1) or (nan == nan) or math.floor(1e300) == 1 or math.tointeger(nan)
  local _ = sum, texts, compare, math.fmod(1, 0.0), 2 ^ 2000, -(2 ^ 63) // -1
  return 1.5
end
function device.ead() return hostile(1) end
function device.ea() return math.floor(hostile(2)) end
function device.sad(_, v) hostile(v); stored = v; return v end
function device.rsad() return stored end
function device.sa(_, v) hostile(v); stored = v; return v end
function device.rsa() return math.floor(stored) end
return device

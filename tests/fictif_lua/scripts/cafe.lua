-- A cup of coffee cooling towards the room's 20 °C (tau = 2 min), for the
-- panel's tests: a reading and an output in °C, a binary input, a relay.
local cup = fictif.lag(120, 85)
cup:set(20)
local poured, setpoint = false, 0

local cafe = {
  title = "Tasse de café",
  detail = "Un café refroidit vers 20 °C",
  analog_inputs = {"température du café (0 à 100 °C)"},
  analog_outputs = {"consigne (0 à 100 °C)"},
  binary_inputs = {"café buvable (sous 60 °C)"},
  relays = {"verser un café frais à 85 °C"},
}
function cafe.ead() return cup:get() end
function cafe.ea() return cup:get() * 40.95 end
function cafe.sad(_, v) setpoint = fictif.clamp(v, 0, 100); return setpoint end
function cafe.rsad() return setpoint end
function cafe.sa(_, v) return cafe.sad(_, v) end
function cafe.rsa() return setpoint end
function cafe.eb() return cup:get() < 60 end
function cafe.sb(_, on)
  poured = on ~= 0
  if poured then cup = fictif.lag(120, 85); cup:set(20) end
  return on
end
function cafe.rsb() return poured end
return cafe

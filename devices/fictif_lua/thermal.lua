-- Heating a body, and a thermostat.
--
-- A heater (relay 0) warms a metal block; its temperature follows a
-- first-order lag with a time constant of 30 s, towards 80 °C while the
-- heater is on and back to the room's 20 °C while it is off.
-- A thermometer on AI0 reads it through a 12-bit converter over 0-100 °C,
-- with a little noise (sigma = 0.2 °C, always the same sequence: seeded).
-- A thermostat contact on BI0 closes at 40 °C.
--
-- Measure the heating curve, find the time constant (63 % of the rise),
-- then switch the heater from BI0 to hold the block near 40 °C.
local room, hot, tau = 20.0, 80.0, 30.0   -- °C, °C, s
local noise, setpoint = 0.2, 40.0         -- °C
local block = fictif.lag(tau, room)
local heating = false
fictif.seed(2026)

local function reading()
  return fictif.quantize(block:get() + fictif.gauss(noise), 12, 0.0, 100.0)
end

local thermal = {
  title = "Chauffage d'un bloc",
  detail = "Bloc chauffé par une résistance, tau = 30 s ; thermomètre 12 bits sur 0-100 °C ; thermostat à 40 °C",
  analog_inputs = {"thermomètre (°C)"},
  binary_inputs = {"thermostat : 40 °C atteints"},
  relays = {"chauffage"},
}

function thermal.ead() return reading() end
function thermal.ea() local _, count = reading(); return count end
function thermal.eb() return block:get() >= setpoint end
function thermal.sb(_, on)
  heating = on ~= 0
  block:set(heating and hot or room)
  return on
end
function thermal.rsb() return heating end
return thermal

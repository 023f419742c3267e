-- Filling and emptying a tank.
--
-- A pump (relay 0) fills a tank of 0.05 m² and 1 m high at 0.5 L/s; a
-- valve at the bottom, opened from 0 to 100 % by AO0 (0 to 10 V; sa in mV), lets it
-- out at q = k · opening · sqrt(h) (Torricelli), k = 1.2 L/s at 1 m.
-- AI0 reads the water level in cm (ea in mm); a float switch on BI0 is 1 at 90 cm
-- and above.
--
-- Measure: fill with the valve shut, find the pump's flow from the slope;
-- open the valve and find the level where inflow and outflow balance;
-- then use BI0 to stop the pump before the tank overflows.
local area, height = 0.05, 1.0   -- m², m
local inflow, k = 0.5e-3, 1.2e-3 -- m³/s, m³/s at full opening and 1 m
local h, since = 0.1, fictif.now()
local pump, valve = false, 0.0   -- valve in volts

-- The level up to now, in steps of 10 ms (at most 1000 steps a call).
local function advance()
  local now = fictif.now()
  local left = now - since
  since = now
  local step = math.max(0.01, left / 1000)
  while left > 0 do
    local dt = math.min(step, left)
    local q = (pump and inflow or 0) - k * (valve / 10) * math.sqrt(h)
    h = fictif.clamp(h + q * dt / area, 0.0, height)
    left = left - dt
  end
  return h
end

local tank = {
  title = "Cuve avec pompe et vanne",
  detail = "Cuve de 0,05 m² et 1 m ; pompe 0,5 L/s ; vanne 0-10 V pour 0-100 % ; niveau en cm",
  analog_inputs = {"niveau (cm)"},
  analog_outputs = {"ouverture de la vanne (V)"},
  binary_inputs = {"niveau haut (90 cm)"},
  relays = {"pompe"},
}
function tank.ead() return advance() * 100 end
function tank.ea() return math.floor(advance() * 1000 + 0.5) end   -- mm
function tank.eb() return advance() >= 0.9 end
function tank.sad(_, v) advance(); valve = (v > 0) and math.min(v, 10.0) or 0.0; return valve end
function tank.rsad() return valve end
function tank.sa(_, mv) tank.sad(0, mv / 1000); return math.floor(valve * 1000 + 0.5) end   -- mV
function tank.rsa() return math.floor(valve * 1000 + 0.5) end
function tank.sb(_, on) advance(); pump = on ~= 0; return on end
function tank.rsb() return pump end
return tank

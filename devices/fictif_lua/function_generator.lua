-- A function generator.
--
-- AO0 sets the frequency, 0 to 1000 Hz (in volts: 1 V is 1 Hz; 0 Hz, the
-- waves standing still, until it is set); AI0 reads a sine, AI1 a square
-- wave and AI2 a triangle, each of 5 V amplitude, all three in phase. A
-- change of frequency keeps the phase, as a real generator does.
--
-- Measure: sample the three waves at different rates and see what the
-- sampling does to them (aliasing above half the sampling rate).
local amplitude = 5.0   -- V
local frequency = 0.0   -- Hz
local phase_then, since = 0.0, fictif.now()

-- The phase now, in turns (0 to 1).
local function phase()
  return (phase_then + frequency * (fictif.now() - since)) % 1.0
end

local generator = {
  title = "Générateur de fonctions",
  detail = "Sinus, carré et triangle de 5 V d'amplitude ; fréquence sur SA0 (1 V = 1 Hz)",
  analog_inputs = {"sinus (V)", "carré (V)", "triangle (V)"},
  analog_outputs = {"fréquence (Hz)"},
}

function generator.ead(channel)
  local p = phase()
  if channel == 0 then return amplitude * math.sin(2 * math.pi * p) end
  if channel == 1 then return p < 0.5 and amplitude or -amplitude end
  return amplitude * (p < 0.5 and 4 * p - 1 or 3 - 4 * p)
end
function generator.sad(_, hz)
  phase_then, since = phase(), fictif.now()
  frequency = (hz > 0) and math.min(hz, 1000.0) or 0.0
  return frequency
end
function generator.rsad() return frequency end
-- In millivolts and mHz for the int operations.
function generator.ea(channel) return math.floor(generator.ead(channel) * 1000 + 0.5) end
function generator.sa(_, mhz) generator.sad(0, mhz / 1000); return math.floor(frequency * 1000 + 0.5) end
function generator.rsa() return math.floor(frequency * 1000 + 0.5) end
return generator

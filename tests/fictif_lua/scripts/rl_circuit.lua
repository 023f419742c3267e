-- An RL circuit, in a style of its own: the state in one table, the
-- operations made by a function, integer readings in milliamperes and
-- millivolts.
local circuit = {L = 0.5, R = 100.0, E = 0.0, closed = false}
circuit.i = fictif.lag(circuit.L / circuit.R, 0.0)

local function drive()
  circuit.i:set(circuit.closed and circuit.E / circuit.R or 0.0)
end

local function reading(scale)
  return function(channel)
    local i = circuit.i:get()
    local value = ({[0] = i, [1] = circuit.R * i})[channel]
    return scale and math.floor(value * scale + 0.5) or value
  end
end

return {
  title = "Circuit RL",
  detail = "bobine L = 0,5 H, résistance R = 100 Ω, tau = 5 ms",
  analog_inputs = {"courant i (A)", "tension uR (V)"},
  analog_outputs = {"générateur E (V)"},
  relays = {"interrupteur K"},
  ead = reading(nil),
  ea = reading(1000),
  sad = function(_, volts) circuit.E = fictif.clamp(volts, 0, 10); drive(); return circuit.E end,
  rsad = function() return circuit.E end,
  sa = function(_, mv) circuit.E = fictif.clamp(mv / 1000, 0, 10); drive(); return math.floor(circuit.E * 1000 + 0.5) end,
  rsa = function() return math.floor(circuit.E * 1000 + 0.5) end,
  sb = function(_, on) circuit.closed = on ~= 0; drive(); return on end,
  rsb = function() return circuit.closed end,
}

-- Charge and discharge of a capacitor (the RC circuit of the C++ driver,
-- written as a script).
--
-- The circuit: a generator E (analog output 0, 0 to 10 V) in series with
-- a switch K (relay 0), a resistor R = 10 kohms and a capacitor
-- C = 100 uF, so tau = RC = 1 s. K closed: C charges towards E; K open:
-- C discharges through R.
--
-- Measure: the voltage applied to the branch (AI0), the capacitor's u_C
-- (AI1), the resistor's u_R = AI0 - u_C (AI2); BI0 is 1 when u_C >= 2.5 V.
-- u_C reaches 63 % of E one time constant after K closes.
local tau = 10e3 * 100e-6          -- s
local full_scale, top = 10.0, 4095 -- V, counts of the 12-bit converters

local E, K = 0.0, false
local uC = fictif.lag(tau, 0.0)    -- u_C follows V = E (K on) or 0 exactly

local function applied() return K and E or 0.0 end
local function volts(count) return count * full_scale / top end
local function count(v)
  if not (v > 0) then return 0 elseif v >= full_scale then return top end
  return math.floor(v * top / full_scale + 0.5)
end

local rc = {
  title = "Circuit RC",
  detail = "Charge d'un condensateur : générateur E, interrupteur K, R = 10 kohms, C = 100 µF, tau = 1 s",
  analog_inputs = {"tension appliquée au circuit (V)", "tension uC du condensateur (V)",
                   "tension uR de la résistance (V)"},
  analog_outputs = {"générateur E (V)"},
  binary_inputs = {"uC à 2,5 V ou plus"},
  relays = {"interrupteur K"},
}

function rc.ead(channel)
  local u = uC:get()
  if channel == 0 then return applied() elseif channel == 1 then return u end
  return applied() - u
end
function rc.ea(channel) return count(rc.ead(channel)) end
function rc.eb() return uC:get() >= 2.5 end
function rc.sad(_, v)
  E = (v > 0) and math.min(v, full_scale) or 0.0  -- NaN sets 0 V
  uC:set(applied())
  return E
end
function rc.sa(_, n) n = math.max(0, math.min(n, top)); rc.sad(0, volts(n)); return n end
function rc.rsad() return E end
function rc.rsa() return count(E) end
function rc.sb(_, v) K = v ~= 0; uC:set(applied()); return v end
function rc.rsb() return K end
return rc

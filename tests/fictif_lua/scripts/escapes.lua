-- Each line tries a way out of the sandbox; the script loads only if every
-- one is refused.
assert(io == nil and debug == nil and package == nil and dofile == nil and loadfile == nil)
assert(os.execute == nil and os.getenv == nil and os.remove == nil and type(os.clock()) == "number")
assert(string.dump == nil)
assert(not pcall(require, "../escapes"))
assert(load("\27Lua") == nil)
return {title = "sandbox", analog_inputs = {"a"}, ead = function() return 1 end}

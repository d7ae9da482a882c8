-- The entry script: a world and a camera looking into it; Escape quits.
print("Hello from Kelvara!")
local world = eapi.NewWorld("hello", 10, 12)
eapi.SetBackgroundColor(world, { r = 0.1, g = 0.2, b = 0.4 })
eapi.NewCamera(world, nil, nil, nil)
eapi.BindKey(eapi.KEY_ESCAPE, function(key, pressed)
    if pressed then eapi.Quit() end
end)

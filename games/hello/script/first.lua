-- The entry script: a world and a camera looking into it.
print("Hello from Kelvara!")
local world = eapi.NewWorld("hello", 1000, 12)
eapi.NewCamera(world)

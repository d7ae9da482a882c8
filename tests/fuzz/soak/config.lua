-- The soak game: four times the speed of the clock, so that a run of frames covers more steps.
Cfg = { fullscreen = false, forceNative = false, gameSpeed = 4,
        windowWidth = 320, windowHeight = 240, screenWidth = 320, screenHeight = 240,
        screenBPP = 0, name = "soak", version = "1",
        frequency = 22050, channels = 8, chunksize = 512, stereo = true }

-- The fuzz game: a small window, sound on the dummy driver, eight mixing channels.
Cfg = { fullscreen = false, forceNative = false, gameSpeed = 0,
        windowWidth = 320, windowHeight = 240, screenWidth = 320, screenHeight = 240,
        screenBPP = 0, name = os.getenv("FUZZ_NAME") or "fuzz", version = "1",
        frequency = 22050, channels = 8, chunksize = 512, stereo = true }

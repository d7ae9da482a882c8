-- Settings of the smallest game the engine runs.
Cfg = {
    name = "Hello Kelvara",
    version = "0.1",
    fullscreen = false,
    forceNative = false,
    gameSpeed = 0,
    windowWidth = 800,
    windowHeight = 480,
    screenWidth = 800,
    screenHeight = 480,
    screenBPP = 0,
    frequency = 44100,
    channels = 16,
    chunksize = 1024,
    stereo = true,
}

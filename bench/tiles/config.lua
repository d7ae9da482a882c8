-- Benchmark: 10000 moving bodies, each with a 16 x 16 tile, all in view.
Cfg = {
    name = "tiles benchmark", version = "1",
    fullscreen = false, forceNative = false, gameSpeed = 0,
    windowWidth = 800, windowHeight = 480, screenWidth = 800, screenHeight = 480, screenBPP = 0,
    frequency = 22050, channels = 8, chunksize = 1024, stereo = true,
}

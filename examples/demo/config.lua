-- Settings of the demo game: an 800 x 480 window showing the game's 800 x 480 screen one
-- to one (the pixel art stays sharp), and up to 16 sounds at once.
Cfg = {
    name = "Kelvara demo: Coin Meadow",
    version = "1.0",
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

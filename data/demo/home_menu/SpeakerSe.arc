remote speaker sounds: chime

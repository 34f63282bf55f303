remote speaker sounds: chime

sounds: click, open, close

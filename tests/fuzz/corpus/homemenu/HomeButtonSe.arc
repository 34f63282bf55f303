sounds: click, open, close

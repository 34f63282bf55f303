layout_ENG: three buttons on a dark band

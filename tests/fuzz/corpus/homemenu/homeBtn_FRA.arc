layout_FRA: three buttons on a dark band

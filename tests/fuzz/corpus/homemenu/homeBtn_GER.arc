layout_GER: three buttons on a dark band

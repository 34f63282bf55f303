layout: three buttons on a dark band

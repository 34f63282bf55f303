layout_NED: three buttons on a dark band

	layout_SPA: three buttons on a dark band

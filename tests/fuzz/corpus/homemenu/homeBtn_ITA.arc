
layout_ITA: three buttons on a dark band

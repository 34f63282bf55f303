# Libraries each benchmark links, by executable name.

list(APPEND INPUT_SOURCES motion/motion.cpp motion/wii_motion.cpp)

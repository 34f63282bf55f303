home button icon: a ring of five lamps

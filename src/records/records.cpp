// The records library; its parts each have their own file pair.

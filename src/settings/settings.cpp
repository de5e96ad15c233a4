// The settings library; its parts each have their own file pair.

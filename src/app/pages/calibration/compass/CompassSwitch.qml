import Skyvane

// A switch drawn in an accent colour (a compass's colour, or the theme's primary).
ThemedSwitch {}

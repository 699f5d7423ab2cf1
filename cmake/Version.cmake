# The program's version text, major.minor.release.build with the build number
# written with three digits (0.1.0.001): the window title and the update check.
math(EXPR velmora_build_number "${PROJECT_VERSION_TWEAK}" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${velmora_build_number}" velmora_build_length)
set(velmora_build_text "${velmora_build_number}")
while(velmora_build_length LESS 3)
  set(velmora_build_text "0${velmora_build_text}")
  string(LENGTH "${velmora_build_text}" velmora_build_length)
endwhile()
set(VELMORA_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${velmora_build_text}")

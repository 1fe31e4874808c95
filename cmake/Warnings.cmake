# Applied to every target of the project through zandrel_warnings().
add_library(zandrel_warnings INTERFACE)
target_compile_options(zandrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)

# The parts a build can do without. Each is built when what it needs is
# found; zandrel_print_parts() ends the configure output with what was left
# out and why, so that a missing package is not mistaken for a broken build.
#
#   zandrel_part_built(NAME)
#   zandrel_part_left_out(NAME WHY)
function(zandrel_part_built name)
  set_property(GLOBAL APPEND PROPERTY ZANDREL_PARTS_BUILT "${name}")
endfunction()

function(zandrel_part_left_out name why)
  set_property(GLOBAL APPEND PROPERTY ZANDREL_PARTS_LEFT_OUT "${name}: ${why}")
endfunction()

function(zandrel_print_parts)
  get_property(built GLOBAL PROPERTY ZANDREL_PARTS_BUILT)
  get_property(left_out GLOBAL PROPERTY ZANDREL_PARTS_LEFT_OUT)
  message(STATUS "Zandrel ${PROJECT_VERSION}: building")
  foreach(part IN LISTS built)
    message(STATUS "  + ${part}")
  endforeach()
  if(left_out)
    message(STATUS "Left out:")
    foreach(part IN LISTS left_out)
      message(STATUS "  - ${part}")
    endforeach()
  endif()
endfunction()

# zandrel_optional_part(SWITCH NAME FOUND WHY_MISSING): FOUND is the name of
# a variable that is true when the part's needs were found. Sets
# ZANDREL_WITH_<SWITCH without ZANDREL_BUILD_> in the caller.
macro(zandrel_optional_part switch name found why_missing)
  string(REPLACE "ZANDREL_BUILD_" "ZANDREL_WITH_" _zandrel_with ${switch})
  set(${_zandrel_with} OFF)
  if(NOT ${switch})
    zandrel_part_left_out("${name}" "switched off (-D${switch}=OFF)")
  elseif(NOT ${found})
    zandrel_part_left_out("${name}" "${why_missing}")
  else()
    set(${_zandrel_with} ON)
    zandrel_part_built("${name}")
  endif()
endmacro()

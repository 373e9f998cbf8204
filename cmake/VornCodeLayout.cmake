# The idling tray runs a few hundred of the executable's functions, spread
# over all of its code: the kernel maps 64 KiB around each page touched, so
# the tray holds megabytes of code it never runs. Every function gets a section
# of its own, and the executable is linked with those the idle tray runs first,
# one after the other, in the order `scripts/idle-code-order` wrote from a run of
# the tray. A name the code no longer has is skipped, so a stale list still links;
# it only groups less.
set(VORN_IDLE_CODE_ORDER "${CMAKE_SOURCE_DIR}/Sources/App/Resources/idle-code-order.txt")
find_program(VORN_LLD ld.lld)

# Code compiled into the executable: one section a function.
function(vorn_code_sections target)
  target_compile_options(${target} PRIVATE -ffunction-sections)
endfunction()

# The executable: its idle code first, its relative relocations packed (DT_RELR) where the linker can,
# and every imported function bound at the start. Bound lazily, the first call
# of a function reads the executable's symbol tables and searches every
# library's: a path the tray first takes long after its launch (a popover, a
# timer of minutes) brings those pages back after they were given back.
function(vorn_idle_code_layout target)
  target_link_options(${target} PRIVATE LINKER:-z,now)
  if(NOT VORN_LLD)
    target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
    return()
  endif()
  execute_process(COMMAND ${VORN_LLD} --version OUTPUT_VARIABLE version)
  string(REGEX MATCH "LLD ([0-9]+)" _ "${version}")
  # Before version 15 lld cannot name the C library's version that a packed
  # table needs, and glibc refuses such an executable: the table stays unpacked
  # there. It is read once at the start and dropped with the launch's pages.
  set(relr "")
  if(CMAKE_MATCH_1 GREATER_EQUAL 15)
    set(relr LINKER:-z,pack-relative-relocs)
  endif()
  target_link_options(${target} PRIVATE -fuse-ld=lld ${relr}
    LINKER:--symbol-ordering-file=${VORN_IDLE_CODE_ORDER} LINKER:--no-warn-symbol-ordering)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VORN_IDLE_CODE_ORDER})
endfunction()

# SPDX-License-Identifier: MIT
# Client code of a Wayland protocol, generated at build time from its XML in
# protocols/ by wayland-scanner, as KWin and LayerShellQt do: interface
# tables and opcodes written by hand drift from the protocol silently.
#
#   corvale_add_wayland_protocol(<target> <name>)
#
# adds protocols/<name>.xml's client header (<name>-client-protocol.h, on
# the target's include path) and its interface code to <target>, from any
# folder.
find_program(CORVALE_WAYLAND_SCANNER wayland-scanner REQUIRED)

function(corvale_add_wayland_protocol target name)
  set(xml "${PROJECT_SOURCE_DIR}/protocols/${name}.xml")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/protocols")
  set(header "${out}/${name}-client-protocol.h")
  set(code "${out}/${name}-protocol.c")
  file(MAKE_DIRECTORY "${out}")
  add_custom_command(OUTPUT "${header}"
    COMMAND ${CORVALE_WAYLAND_SCANNER} client-header "${xml}" "${header}"
    DEPENDS "${xml}" VERBATIM)
  add_custom_command(OUTPUT "${code}"
    COMMAND ${CORVALE_WAYLAND_SCANNER} private-code "${xml}" "${code}"
    DEPENDS "${xml}" VERBATIM)
  # Only targets of the folder that adds a custom command know its outputs,
  # and <target> may be another folder's: the code is compiled here, in an
  # object library whose objects go into <target>, which waits for it.
  set(protocol "${target}_${name}")
  add_library(${protocol} OBJECT "${code}" "${header}")
  set_target_properties(${protocol} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
  target_include_directories(${protocol} INTERFACE "${out}")
  target_link_libraries(${target} PRIVATE ${protocol})
endfunction()

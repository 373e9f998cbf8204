# The build lays out an application folder B with the same relative layout the
# runtime lookups expect: B/Contents/MacOS holds the executables, B/Contents/Resources
# the server's code and resources. `cmake --install` copies the same folder.
set(VORN_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Vorn" CACHE INTERNAL "application folder")
set(VORN_BUNDLE_BIN "${VORN_BUNDLE_DIR}/Contents/MacOS")
set(VORN_BUNDLE_RESOURCES "${VORN_BUNDLE_DIR}/Contents/Resources")
file(MAKE_DIRECTORY "${VORN_BUNDLE_BIN}" "${VORN_BUNDLE_RESOURCES}")

# Places an executable target in B/Contents/MacOS.
function(vorn_bundle_executable target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VORN_BUNDLE_BIN}")
  install(TARGETS ${target} RUNTIME DESTINATION "Vorn/Contents/MacOS")
endfunction()

# Development layout of the bundled runtime: the development server package is
# copied into B/Contents/Resources (always on the server's module path), and
# B/Contents/Resources/Python/cpython-3.11 points at the system's Python prefix,
# so the supervisor finds B/.../cpython-3.11/bin/python3 with a valid PYTHONHOME.
set(VORN_DEV_PYTHON_PREFIX "/usr" CACHE PATH "Python 3.11 prefix that stands in for the bundled runtime")
add_custom_target(vorn_bundle_resources ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VORN_BUNDLE_RESOURCES}/Python"
  COMMAND ${CMAKE_COMMAND} -E create_symlink "${VORN_DEV_PYTHON_PREFIX}" "${VORN_BUNDLE_RESOURCES}/Python/cpython-3.11"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${VORN_BUNDLE_RESOURCES}/vorn"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/devserver/vorn" "${VORN_BUNDLE_RESOURCES}/vorn"
  # The preset bundle the Profiles page shows before the first refresh, also offline.
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VORN_BUNDLE_RESOURCES}/vorn_web/static"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/Sources/App/Resources/vorn_preset.json"
          "${VORN_BUNDLE_RESOURCES}/vorn_web/static/vorn_preset.json"
  COMMENT "Laying out the application folder's resources"
  VERBATIM)
install(DIRECTORY "${VORN_BUNDLE_RESOURCES}/" DESTINATION "Vorn/Contents/Resources"
  PATTERN "__pycache__" EXCLUDE)

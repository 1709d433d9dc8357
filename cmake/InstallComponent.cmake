# A test fixture's script: installs the component COMPONENT of BUILD_DIR into a clean PREFIX.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<folder> -DCOMPONENT=<name> -P InstallComponent.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component ${COMPONENT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing the ${COMPONENT} component failed (${result})")
endif()

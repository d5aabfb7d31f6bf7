# Builds the front end (npm ci, then Vite) and compiles its files into a
# resource source for the executable: LOUPEWISE_FRONTEND_RESOURCES. The page
# is served from the ":/frontend" prefix.
find_program(NPM_PROGRAM npm REQUIRED)

set(frontend_dir ${PROJECT_SOURCE_DIR}/frontend)
set(frontend_dist ${CMAKE_CURRENT_BINARY_DIR}/frontend-dist)
set(frontend_qrc ${CMAKE_CURRENT_BINARY_DIR}/frontend.qrc)
set(frontend_cpp ${CMAKE_CURRENT_BINARY_DIR}/frontend_resources.cpp)
file(GLOB_RECURSE frontend_inputs CONFIGURE_DEPENDS
  ${frontend_dir}/src/* ${frontend_dir}/public/*)
# The page also imports the built-in key bindings from the core's table, and
# its build writes its command map from the core's command declarations.
list(APPEND frontend_inputs
  ${frontend_dir}/index.html ${frontend_dir}/vite.config.ts ${frontend_dir}/tsconfig.json
  ${PROJECT_SOURCE_DIR}/CMakeLists.txt  # the version the page shows
  ${PROJECT_SOURCE_DIR}/core/settings/default_shortcuts.json
  ${PROJECT_SOURCE_DIR}/core/bridge/commands.json ${frontend_dir}/scripts/commands.mjs)

loupewise_npm_install(${frontend_dir} "the front end" npm_stamp)

add_custom_command(OUTPUT ${frontend_cpp}
  COMMAND ${NPM_PROGRAM} run --silent build -- --outDir ${frontend_dist} --emptyOutDir --logLevel warn
  COMMAND ${CMAKE_COMMAND} -DDIST_DIR=${frontend_dist} -DQRC_FILE=${frontend_qrc}
          -P ${CMAKE_CURRENT_LIST_DIR}/write_frontend_qrc.cmake
  COMMAND Qt6::rcc --name frontend --output ${frontend_cpp} ${frontend_qrc}
  WORKING_DIRECTORY ${frontend_dir}
  DEPENDS ${npm_stamp} ${frontend_inputs} ${CMAKE_CURRENT_LIST_DIR}/write_frontend_qrc.cmake
  COMMENT "Building the front end"
  VERBATIM)

set(LOUPEWISE_FRONTEND_RESOURCES ${frontend_cpp})

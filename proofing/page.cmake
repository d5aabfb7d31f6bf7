# Builds the client page (npm ci, then Vite), checks its script budget and
# compiles its files into a source for the service: LOUPEWISE_PAGE_SOURCE.
find_program(NPM_PROGRAM npm REQUIRED)
find_program(NODE_PROGRAM node REQUIRED)

set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/page)
set(page_dist ${CMAKE_CURRENT_BINARY_DIR}/page-dist)
set(page_cc ${CMAKE_CURRENT_BINARY_DIR}/page_files.cc)
file(GLOB_RECURSE page_inputs CONFIGURE_DEPENDS ${page_dir}/src/*)
list(FILTER page_inputs EXCLUDE REGEX "\\.test\\.ts$")
list(APPEND page_inputs ${page_dir}/index.html ${page_dir}/vite.config.ts ${page_dir}/tsconfig.json
  ${PROJECT_SOURCE_DIR}/frontend/src/styles/tokens.css)

loupewise_npm_install(${page_dir} "the proofing page" page_npm_stamp)

add_custom_command(OUTPUT ${page_cc}
  COMMAND ${NPM_PROGRAM} run --silent build -- --outDir ${page_dist} --emptyOutDir --logLevel warn
  COMMAND ${NODE_PROGRAM} tools/check-budget.mjs ${page_dist}
  COMMAND ${CMAKE_COMMAND} -DDIST_DIR=${page_dist} -DOUTPUT=${page_cc}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/write_page_source.cmake
  WORKING_DIRECTORY ${page_dir}
  DEPENDS ${page_npm_stamp} ${page_inputs} ${page_dir}/tools/check-budget.mjs
          ${CMAKE_CURRENT_SOURCE_DIR}/write_page_source.cmake
  COMMENT "Building the proofing page"
  VERBATIM)

set(LOUPEWISE_PAGE_SOURCE ${page_cc})

# finish.cmake - the page's last build step, run after the program is
# linked (cmake -DDIR=... -DSOURCE=... -P finish.cmake): the service worker
# written with the build's version and its list of files, and every file a
# host sends compressed also as .gz and .br beside it, so that a static
# host serves them small.
set(faces fonts/LiberationSans-Regular.ttf fonts/LiberationSans-Bold.ttf
          fonts/LiberationSans-Italic.ttf fonts/LiberationSans-BoldItalic.ttf)
set(files index.html index.js index.wasm index.data loader.js intake.js
          typing.js manifest.webmanifest favicon.ico icon-192.png
          icon-512.png ${faces})
set(stamp "")
set(list "'./'")
foreach(f ${files})
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "${DIR}/${f} is missing")
  endif()
  file(SHA256 ${DIR}/${f} h)
  string(APPEND stamp "${f} ${h}\n")
  if(NOT f STREQUAL "index.html")
    string(APPEND list ", '${f}'")
  endif()
endforeach()
string(SHA256 version "${stamp}")
string(SUBSTRING ${version} 0 16 VESTROLA_VERSION)
set(VESTROLA_FILES ${list})
configure_file(${SOURCE}/sw.js ${DIR}/sw.js @ONLY)

foreach(f index.html index.js index.wasm index.data loader.js intake.js
          typing.js manifest.webmanifest sw.js favicon.ico ${faces}
          fonts/DroidSansFallbackFull.ttf)
  execute_process(COMMAND gzip -9 -n -k -f ${DIR}/${f} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "gzip ${f}: ${rc}")
  endif()
  execute_process(COMMAND brotli -q 11 -f -k ${DIR}/${f} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "brotli ${f}: ${rc} (the brotli package)")
  endif()
endforeach()

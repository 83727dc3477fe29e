# Makes the copy of Ruffle a published folder carries start sooner
# (cmake -D DIR=<ruffle folder> -D WASM=<module file> -D STRIP=<wasm-strip> -P trim_ruffle.cmake):
# - the WebAssembly module loses its custom sections (the function names a
#   debugger shows, 2 MB of its 14): less to send, cache and read on every visit;
# - ruffle.js no longer waits 200 ms, with its player hidden, for a sound
#   context the browser has not started. Before the viewer's first gesture no
#   browser starts one, so on every first visit the wait only delayed the
#   player movie; the page says the sound is off and turns it on at the first
#   click or key.
# A Ruffle whose ruffle.js no longer reads so stops the build: look at what it
# does before it starts the movie and change the text below.
execute_process(COMMAND "${STRIP}" "${DIR}/${WASM}" RESULT_VARIABLE stripped)
if(NOT stripped EQUAL 0)
  message(FATAL_ERROR "wasm-strip could not strip ${DIR}/${WASM}")
endif()
file(READ "${DIR}/ruffle.js" js)
set(wait [=["running"!==this.audioState()&&(this.container.style.visibility="hidden",await new Promise(e=>{window.setTimeout(()=>{e()},200)}),this.container.style.visibility=""),]=])
string(FIND "${js}" "${wait}" at)
if(at LESS 0)
  message(FATAL_ERROR "Ruffle's ruffle.js in ${DIR} no longer waits for its sound context as "
                      "share/trim_ruffle.cmake expects: see that file")
endif()
string(REPLACE "${wait}" "" js "${js}")
file(WRITE "${DIR}/ruffle.js" "${js}")

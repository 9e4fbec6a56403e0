// What page_main.cpp imports from the browser. The screen, the status and the buttons are the
// page's own (AdintroPage in page.html); these functions hand them the program's side.
mergeInto(LibraryManager.library, {
  // Suspends the program until the next animation frame and returns its time stamp.
  adintro_next_animation_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(wakeUp);
    });
  },

  adintro_wait_for_replay: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      AdintroPage.offerReplay(wakeUp);
    });
  },

  adintro_show: function(height, indices, changedBands, colours, retrace) {
    AdintroPage.show(height, HEAPU8.subarray(indices, indices + 640 * height), changedBands,
                     HEAPU8.subarray(colours, colours + 48), retrace);
  },

  adintro_write: function(handle, data, size) {
    AdintroPage.write(handle, HEAPU8.subarray(data, data + size));
  },

  adintro_finish: function(exitCode, text, size) {
    AdintroPage.finish(exitCode, UTF8ToString(text, size));
  },

  adintro_toggle_fullscreen: function() {
    AdintroPage.toggleFullscreen();
  },

  adintro_local_time: function(fields) {
    var now = new Date();
    var time = [now.getHours(), now.getMinutes(), now.getSeconds(),
                Math.floor(now.getMilliseconds() / 10)];
    HEAPU8.set(time, fields);
    AdintroPage.started(time);
  },

  // The address's search part as UTF-8 (it is ASCII: the browser keeps it percent-encoded).
  adintro_query: function(buffer, size) {
    return stringToUTF8(location.search, buffer, size);
  },
});

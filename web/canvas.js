// canvas.js - the canvas the program draws on: the viewport it asks for
// before each paint, the composed screen put on it, and its cursor.
var vestrolaCanvas = null, vestrolaImage = null;

function vestrolaRatio() {
  return window.devicePixelRatio || 1;
}

// The program asks before every paint; the answer changes only with a
// resize (a zoom or a new pixel ratio is one too).
var vestrolaSize = null;
Module.win16Viewport = function () {
  if (!vestrolaSize) {
    var d = vestrolaRatio();
    vestrolaSize = [Math.round(window.innerWidth * d),
                    Math.round(window.innerHeight * d)];
  }
  return vestrolaSize;
};
window.addEventListener('resize', function () { vestrolaSize = null; });

Module.win16Put = function (rgba, cx, cy, scale) {
  var c = vestrolaCanvas;
  if (c.width !== cx || c.height !== cy) {
    c.width = cx;
    c.height = cy;
    vestrolaImage = null;
  }
  var d = vestrolaRatio();
  c.style.width = (cx * scale / d) + 'px';
  c.style.height = (cy * scale / d) + 'px';
  if (!vestrolaImage) vestrolaImage = c.getContext('2d').createImageData(cx, cy);
  vestrolaImage.data.set(rgba);
  c.getContext('2d').putImageData(vestrolaImage, 0, 0);
  Module.vestrolaPainted = (Module.vestrolaPainted || 0) + 1;
  Module.vestrolaLastPaint = performance.now();
  if (Module.vestrolaPainted === 1 && window.performance)
    performance.mark('vestrola-first-paint');
  if (Module.vestrolaPainted === 1 && Module.vestrolaFirstPaint)
    Module.vestrolaFirstPaint();
};

Module.win16Cursor = function (rgba, cx, cy, hx, hy, scale) {
  if (!rgba) {
    vestrolaCanvas.style.cursor = 'none';
    return;
  }
  var small = document.createElement('canvas');
  small.width = cx;
  small.height = cy;
  var img = small.getContext('2d').createImageData(cx, cy);
  img.data.set(rgba);
  small.getContext('2d').putImageData(img, 0, 0);
  var big = document.createElement('canvas');
  big.width = cx * scale;
  big.height = cy * scale;
  var g = big.getContext('2d');
  g.imageSmoothingEnabled = false;
  g.drawImage(small, 0, 0, big.width, big.height);
  vestrolaCanvas.style.cursor =
    'url(' + big.toDataURL() + ') ' + hx * scale + ' ' + hy * scale + ', default';
};

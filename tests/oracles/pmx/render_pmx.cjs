// Renders one PMX model with three.js's MMD loader in Debian's headless Chromium (software GL) and
// prints what the page measured, one "key=value" line each; writes the rendering as a PNG.
// Usage: node render_pmx.cjs [--babylon] MODEL.pmx UNITS_ACROSS OUT.png [MOTION.vmd SECONDS,...]
// With a motion (beside the model), the page plays it on the model with three.js's MMD animation
// (the loader's clip in an animation mixer, as MMDAnimationHelper drives it) and reports the
// colour at the canvas's centre at each of the times. With --babylon, babylon-mmd's runtime plays
// them instead (play_babylon.html; a motion is then needed).
// The page and the packages are served from 127.0.0.1 only; Chromium is ended once the page has
// answered, or by a generous watchdog when it never does.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const babylon = process.argv[2] === '--babylon';
const [modelPath, units, outPng, motionPath, times] = process.argv.slice(babylon ? 3 : 2);
const pageName = babylon ? 'play_babylon.html' : 'render.html';
const pageDir = __dirname;
const modulesDir = path.resolve(process.env.NODE_PATH || path.join(pageDir, 'node_modules'));
const modelDir = path.dirname(path.resolve(modelPath));
const types = { '.js': 'text/javascript', '.html': 'text/html', '.png': 'image/png',
                '.tga': 'application/octet-stream', '.bmp': 'image/bmp', '.jpg': 'image/jpeg',
                '.vmd': 'application/octet-stream' };

// The second runtime's modules name each other, and Babylon.js's, without ".js", which a browser
// does not add: each such name in a module is written with it, so that every module is fetched
// by its file's own name and the browser keeps one instance of each.
function withModuleNames(file, text) {
  const folder = path.dirname(file);
  return text.replace(/((?:from|import)\s*\(?\s*)(["'])([^"']+)\2/g, (whole, before, quote, name) => {
    let target = null;
    if (name.startsWith('.')) target = path.resolve(folder, name);
    else if (name.startsWith('@babylonjs/core/') || name.startsWith('babylon-mmd/')) {
      target = path.join(modulesDir, name);
    }
    if (target === null || fs.existsSync(target) || !fs.existsSync(target + '.js')) return whole;
    return before + quote + name + '.js' + quote;
  });
}

function serveFile(response, file, url) {
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    const rewrite = url && path.extname(file) === '.js' && /\/(babylon-mmd|@babylonjs)\//.test(file);
    response.end(rewrite ? withModuleNames(file, data.toString('utf8')) : data);
  });
}

let browser = null;
let watchdog = null;
function finish(code) {
  clearTimeout(watchdog);
  // Chromium's own processes (renderer, GPU, crash handler) share its process group: they are
  // all ended, so none is left writing into the profile.
  if (browser) {
    try {
      process.kill(-browser.pid, 'SIGKILL');
    } catch (error) {
      browser.kill('SIGKILL');
    }
  }
  server.close();
  process.exitCode = code;
}

const server = http.createServer((request, response) => {
  const url = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
  if (request.method === 'POST' && url === '/result') {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      response.end();
      const result = JSON.parse(body);
      if (result.png) fs.writeFileSync(outPng, Buffer.from(result.png.split(',')[1], 'base64'));
      delete result.png;
      for (const [key, value] of Object.entries(result)) {
        process.stdout.write(key + '=' + JSON.stringify(value) + '\n');
      }
      finish(result.error ? 1 : 0);
    });
    return;
  }
  if (url === '/' + pageName) return serveFile(response, path.join(pageDir, pageName));
  if (url.startsWith('/node_modules/')) {
    return serveFile(response, path.join(modulesDir, url.slice('/node_modules/'.length)), url);
  }
  if (url.startsWith('/model/')) return serveFile(response, path.join(modelDir, url.slice('/model/'.length)));
  response.writeHead(404);
  response.end();
});

server.listen(0, '127.0.0.1', () => {
  const port = server.address().port;
  let page = `http://127.0.0.1:${port}/${pageName}?units=${units}&model=` +
             encodeURIComponent('/model/' + path.basename(modelPath));
  if (motionPath) {
    page += '&motion=' + encodeURIComponent('/model/' + path.basename(motionPath)) +
            '&times=' + encodeURIComponent(times);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vellumar-chromium-'));
  browser = spawn(process.env.CHROMIUM || 'chromium', [
    '--headless=new', '--no-sandbox', '--disable-gpu-sandbox', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--no-first-run', '--disable-extensions',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--window-size=480,360', page,
  ], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let log = '';
  browser.stderr.on('data', (chunk) => { log += chunk; });
  browser.on('exit', () => {
    // A process of the group may still be ending as the first one is reported gone, so its
    // files can appear during the removal. The profile is only a temporary folder: what the page
    // measured decides the outcome, never its removal.
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (error) {
      process.stderr.write(`left the temporary profile ${profile}: ${error.message}\n`);
    }
    browser = null;
    if (process.exitCode === undefined) {
      process.stderr.write('chromium ended before the page answered\n' + log);
      finish(1);
    }
  });
  watchdog = setTimeout(() => {
    process.stderr.write('no answer from the page in 5 minutes\n' + log);
    finish(1);
  }, 300000);
});

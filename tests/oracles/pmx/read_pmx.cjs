// Reads each PMX file named on the command line with mmd-parser and prints what the model holds,
// one "key=value" line each (the value as JSON, numbers to four decimals), then an empty line:
// names, counts, the texture, the material's values, the bone, the morph and the display frames. Run with NODE_PATH set to the install of scripts/install-pmx-oracles.
'use strict';
const fs = require('fs');
const { Parser } = require('mmd-parser');

const parser = new Parser();
for (const path of process.argv.slice(2)) {
  const bytes = fs.readFileSync(path);
  const model = parser.parsePmx(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length), false);
  const m = model.metadata;
  const material = model.materials[0] || {};
  const morph = model.morphs[0] || {};
  const morphElement = (morph.elements || [])[0] || {};
  const summary = {
    path,
    format: m.format,
    version: m.version,
    name: m.modelName,
    englishName: m.englishModelName,
    comment: m.comment,
    vertices: model.vertices.length,
    indices: model.faces.length * 3,
    textures: model.textures,
    materials: model.materials.length,
    materialName: material.name,
    diffuse: material.diffuse,
    ambient: material.ambient,
    flag: material.flag,
    textureIndex: material.textureIndex,
    faceCount: material.faceCount,
    bones: model.bones.map((bone) => bone.name),
    boneFlag: (model.bones[0] || {}).flag,
    morphs: model.morphs.map((entry) => entry.name),
    morphEnglish: morph.englishName,
    morphType: morph.type,
    morphDiffuse: morphElement.diffuse,
    frames: model.frames.map((frame) => frame.name + ':' + frame.elements.length),
    rigidBodies: model.rigidBodies.length,
    constraints: model.constraints.length,
    firstPosition: (model.vertices[0] || {}).position,
    firstUv: (model.vertices[0] || {}).uv,
  };
  const round = (value) => (typeof value === 'number' ? Number(value.toFixed(4)) : value);
  for (const [key, value] of Object.entries(summary)) {
    const shown = Array.isArray(value) ? value.map(round) : round(value);
    process.stdout.write(key + '=' + JSON.stringify(shown) + '\n');
  }
  process.stdout.write('\n');
}

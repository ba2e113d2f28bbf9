////////////////////////////////////////////////////////////////////////////////////////////////
//
//  FixedBoard.fx ver0.0.1  Vellumarで作成したアクセをスクリーン固定で表示します
//  作成: ビルボードエフェクト作者  元にしたエフェクト: MMEサンプルエフェクト作者のfull.fx  改造: Vellumar の開発者
//
////////////////////////////////////////////////////////////////////////////////////////////////
// パラメータ宣言

// 座標変換行列
float4x4 WorldMatrix : WORLD;

// 視野角45度に固定した射影変換行列（HVAL = 1 / tan(22.5度)）
#define HVAL 2.41421
float2 ScreenSize : VIEWPORTPIXELSIZE;
static float4x4 ProjMatrix = float4x4(
    HVAL * ScreenSize.y / ScreenSize.x, 0,    0,  0,
    0,                                  HVAL, 0,  0,
    0,                                  0,    1,  1,
    0,                                  0,    -1, 0
);

// 正面に固定したカメラの位置
const float3 CameraPosition = float3(0, 10, -35);

// マテリアル色
float4 MaterialDiffuse : DIFFUSE < string Object = "Geometry"; >;

// オブジェクトのテクスチャ（枠の外は透明）
texture ObjectTexture : MATERIALTEXTURE;
sampler ObjTexSampler = sampler_state {
    texture = <ObjectTexture>;
    MINFILTER = LINEAR;
    MAGFILTER = LINEAR;
    AddressU = BORDER;
    AddressV = BORDER;
    BorderColor = float4(0, 0, 0, 0);
};

///////////////////////////////////////////////////////////////////////////////////////////////
struct VS_OUTPUT {
    float4 Pos : POSITION;    // 射影変換座標
    float2 Tex : TEXCOORD0;   // テクスチャ座標
};

// 頂点シェーダ
VS_OUTPUT FixedBoard_VS(float4 Pos : POSITION, float2 Tex : TEXCOORD0)
{
    VS_OUTPUT Out = (VS_OUTPUT)0;

    // ワールド座標を固定カメラからの相対位置にする
    Pos = mul( Pos, WorldMatrix );
    Pos -= float4(CameraPosition, 0);

    // 固定の射影変換
    Out.Pos = mul( Pos, ProjMatrix );

    // テクスチャ座標
    Out.Tex = Tex;

    return Out;
}

// ピクセルシェーダ
float4 FixedBoard_PS(float2 Tex : TEXCOORD0) : COLOR0
{
    float4 Color = tex2D( ObjTexSampler, Tex );
    Color.a *= MaterialDiffuse.a;
    return Color;
}

// オブジェクト描画用テクニック
technique MainTec < string MMDPass = "object"; > {
    pass DrawObject {
        ZENABLE = false;
        VertexShader = compile vs_2_0 FixedBoard_VS();
        PixelShader  = compile ps_2_0 FixedBoard_PS();
    }
}

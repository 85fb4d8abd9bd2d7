#version 330 core
layout (location = 0) in vec3 aPos;
layout (location = 1) in vec4 aIntensity;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;

out vec4 ourColor;

void main()
{
    gl_Position = projection * view * model * vec4(aPos, 1.0);
    ourColor = aIntensity;
}
